"""Particle definitions in the usual particle-designer plist layout (XML dict of numbers)."""

BASE = {
    "maxParticles": 30, "duration": 0.1, "particleLifespan": 0.8, "particleLifespanVariance": 0.2,
    "angle": 90, "angleVariance": 360, "speed": 200, "speedVariance": 60,
    "sourcePositionx": 0, "sourcePositiony": 0, "sourcePositionVariancex": 4, "sourcePositionVariancey": 4,
    "startColorRed": 1, "startColorGreen": 1, "startColorBlue": 1, "startColorAlpha": 1,
    "startColorVarianceRed": 0, "startColorVarianceGreen": 0, "startColorVarianceBlue": 0,
    "startColorVarianceAlpha": 0,
    "finishColorRed": 1, "finishColorGreen": 1, "finishColorBlue": 1, "finishColorAlpha": 0,
    "finishColorVarianceRed": 0, "finishColorVarianceGreen": 0, "finishColorVarianceBlue": 0,
    "finishColorVarianceAlpha": 0,
    "startParticleSize": 12, "startParticleSizeVariance": 4, "finishParticleSize": 6,
    "finishParticleSizeVariance": 2,
    "gravityx": 0, "gravityy": -400, "radialAcceleration": 0, "radialAccelVariance": 0,
    "tangentialAcceleration": 0, "tangentialAccelVariance": 0,
    "rotationStart": 0, "rotationStartVariance": 180, "rotationEnd": 0, "rotationEndVariance": 360,
    "blendFuncSource": 770, "blendFuncDestination": 771,
    "emitterType": 0,
    "maxRadius": 0, "maxRadiusVariance": 0, "minRadius": 0, "rotatePerSecond": 0, "rotatePerSecondVariance": 0,
    "textureFileName": "particle-square.png",
}

DEFS = {
    # Endless soft sparkles drifting up over the whole width of the screen.
    "val_ef.plist": dict(BASE, maxParticles=40, duration=-1, particleLifespan=4, particleLifespanVariance=1.5,
                         angle=90, angleVariance=20, speed=25, speedVariance=10,
                         sourcePositionVariancex=480, sourcePositionVariancey=20,
                         startColorRed=1, startColorGreen=0.95, startColorBlue=0.7, startColorAlpha=0.9,
                         startColorVarianceRed=0, startColorVarianceGreen=0.05, startColorVarianceBlue=0.3,
                         finishColorAlpha=0, startParticleSize=16, startParticleSizeVariance=8,
                         finishParticleSize=8, finishParticleSizeVariance=4, gravityx=0, gravityy=6,
                         rotationStartVariance=0, rotationEndVariance=90,
                         blendFuncSource=770, blendFuncDestination=1, textureFileName="particle-sparkle.png"),
    # A short burst of outlined squares where the hero was hit, from yellow to red, big enough to
    # read as the hero bursting apart rather than a smudge.
    "square.plist": dict(BASE, maxParticles=36, particleLifespan=0.9, speed=230, speedVariance=80,
                         startColorRed=1, startColorGreen=0.85, startColorBlue=0.25,
                         startColorVarianceRed=0, startColorVarianceGreen=0.15, startColorVarianceBlue=0.1,
                         finishColorRed=1, finishColorGreen=0.35, finishColorBlue=0.25, finishColorAlpha=0,
                         startParticleSize=18, startParticleSizeVariance=6, finishParticleSize=10,
                         finishParticleSizeVariance=3, textureFileName="particle-square.png"),
    # A burst of outlined golden stars when a help star is taken, blended normally: added to the
    # light sky they bleached to white. They stay opaque and turn paler gold as they shrink, rather
    # than fading: a yellow half see-through over the blue sky is an olive smudge. A system emits
    # maxParticles per lifespan, so over the 0.1 s burst 220 make some twenty stars (40 made
    # four).
    "starCrash.plist": dict(BASE, maxParticles=220, particleLifespan=1.1, particleLifespanVariance=0.15,
                            speed=170, speedVariance=60, gravityy=-220,
                            startParticleSize=40, startParticleSizeVariance=8, finishParticleSize=18,
                            finishParticleSizeVariance=4,
                            startColorRed=1, startColorGreen=0.85, startColorBlue=0.2,
                            startColorVarianceGreen=0.1, startColorVarianceBlue=0.1,
                            finishColorRed=1, finishColorGreen=0.95, finishColorBlue=0.6, finishColorAlpha=0.85,
                            blendFuncSource=770, blendFuncDestination=771, textureFileName="particle-star.png"),
}


def plist(values):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for key in sorted(values):
        v = values[key]
        lines.append(f"\t<key>{key}</key>")
        if isinstance(v, str):
            lines.append(f"\t<string>{v}</string>")
        elif isinstance(v, int):
            lines.append(f"\t<integer>{v}</integer>")
        else:
            lines.append(f"\t<real>{v:g}</real>")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)
