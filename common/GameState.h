// What a player could see of the running game, as JSON: the frame and time, the running scene,
// and a block for the screen on show (a level, the survival run, the home menu, the level select). The simulator
// prints it; hosts and tools that drive the game report the same form.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/base/Math.h"

namespace hd {
class Layer;
class Node;
}
class GameScene;
class SurviveScene;

// The level or the survival run on show: the running scene's, or the new scene's inside a fade.
// Null when another screen shows.
GameScene* currentGameScene();
SurviveScene* currentSurviveScene();
// The layer of the run on show, a level's or the survival run's; null when neither shows.
hd::Layer* currentRunLayer();

// Where the hero's body is drawn on the design screen (its centre) in a frame drawn at
// `stepBlend` between the last two steps (see Renderer::setStepBlend); nothing when no level
// or run shows. What motion checks measure.
std::optional<hd::Vec2> heroDrawnAt(float stepBlend);

// frame, time, scene, running, animating, seed, missingAssets, and a block for the screen on
// show: "level" and "hero", "survival" and "hero", "home" or "select". The sound report is the caller's: only it knows its audio.
nlohmann::json gameState();

// The tree of a node as JSON: kind, class, tag, z, position, box on screen, a button's touch
// area ("touch"), visibility, image or text, children.
nlohmann::json nodeToJson(const hd::Node* node);
