// The 2D canvas for CanvasBackend.cpp: the context, one bitmap per image and the tinted copies
// live in Module.hdCanvas (tests and developers read it there), and Module.hdCanvas.draw paints
// a batch straight from the module's memory. Loaded as an emscripten library, as web_audio.js is.
mergeInto(LibraryManager.library, {
  // The page side keeps the context, one canvas per image and the tinted copies in
  // Module.hdCanvas. Opaque: the page shows no colour through the game.
  hd_canvas_open: function (selector) {
    var canvas = document.querySelector(UTF8ToString(selector));
    var ctx = canvas && canvas.getContext('2d', { alpha: false, desynchronized: true });
    if (!ctx) return 0;
    var H = { canvas: canvas, ctx: ctx, images: {}, tints: new Map(), lastFill: null };
    /* The context's settings as last set (null: not known, after a restore), so a quad sets
       only what differs from the one before: each setting costs a call into the browser. */
    H.forget = function() { H.lastFill = H.alpha = H.op = H.smooth = null; H.identity = false; };
    H.forget();
    /* Where OffscreenCanvas is missing, plain canvases stand in for the bitmaps. */
    H.offscreen = function(w, h) {
        if (typeof OffscreenCanvas === 'function') return new OffscreenCanvas(w, h);
        var c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        return c;
    };
    H.freeze = function(c) { return c.transferToImageBitmap ? c.transferToImageBitmap() : c; };
    H.dropTints = function(handle) {
        H.tints.forEach(function(t, key) {
            if (t.image !== handle) return;
            if (t.bitmap.close) t.bitmap.close();
            H.tints.delete(key);
        });
    };
    /* Whether the browser draws its 2D canvases on the GPU: reading a pixel back then waits for
       the GPU (10 to 300 ms the first times on SwiftShader, against a tenth of a millisecond in
       memory). Only the first two reads tell: the browser moves a canvas read from twice to
       memory (and says so in the console). */
    H.onGpu = (function() {
        var probe = document.createElement('canvas');
        probe.width = probe.height = 512;
        var pg = probe.getContext('2d', { alpha: false });
        if (!pg) return false;
        var waited = 0;
        for (var i = 0; i < 2; ++i) {
            pg.fillRect(i, 0, 1, 1);
            var t0 = performance.now();
            pg.getImageData(0, 0, 1, 1);
            waited += performance.now() - t0;
        }
        probe.width = probe.height = 0;
        return waited > 4;
    })();
    Module.hdCanvas = H;
    return 1;
  },

  hd_canvas_width: function () {
    return Module.hdCanvas ? Module.hdCanvas.canvas.width : 0;
  },

  hd_canvas_height: function () {
    return Module.hdCanvas ? Module.hdCanvas.canvas.height : 0;
  },

  hd_canvas_on_gpu: function () {
    return Module.hdCanvas.onGpu ? 1 : 0;
  },

  hd_canvas_desynchronized: function () {
    var g = Module.hdCanvas.ctx;
    return g.getContextAttributes && g.getContextAttributes().desynchronized ? 1 : 0;
  },

  hd_canvas_report_painting: function (inParts) {
    Module.hdCanvas.paintsInParts = inParts !== 0;
  },

  hd_canvas_close: function () {
    var H = Module.hdCanvas;
    if (!H) return;
    for (var k in H.images) if (H.images[k].close) H.images[k].close();
    H.tints.forEach(function(t) { if (t.bitmap.close) t.bitmap.close(); });
    Module.hdCanvas = null;
  },

  // RGBA pixels, straight alpha, top row first: the page's image for handle, an ImageBitmap (the
  // cheapest thing to draw from, where a canvas would be snapshotted at every draw). An image with
  // no transparent pixel is made opaque, so the browser copies it instead of blending (the
  // full-screen backgrounds are most of what a frame draws).
  hd_canvas_upload: function (handle, pixels, w, h, opaque) {
    var H = Module.hdCanvas;
    var data = new ImageData(new Uint8ClampedArray(HEAPU8.slice(pixels, pixels + w * h * 4).buffer), w, h);
    var c = H.offscreen(w, h, opaque === 0);
    c.getContext('2d', { alpha: opaque === 0 }).putImageData(data, 0, 0);
    if (H.images[handle] && H.images[handle].close) H.images[handle].close();
    H.images[handle] = H.freeze(c);
    H.dropTints(handle);
  },

  hd_canvas_free: function (handle) {
    var H = Module.hdCanvas;
    if (!H) return;
    if (H.images[handle] && H.images[handle].close) H.images[handle].close();
    delete H.images[handle];
    H.dropTints(handle);
  },

  hd_canvas_begin: function (w, h) {
    var g = Module.hdCanvas.ctx;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'source-over';
    g.globalAlpha = 1;
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
    Module.hdCanvas.forget();
  },

  // Within a partial frame, every draw until hd_canvas_unclip is clipped to one rectangle
  // (surface pixels), cleared to black first unless an opaque picture covers the whole frame.
  hd_canvas_clip: function (x, y, w, h, covered) {
    var g = Module.hdCanvas.ctx;
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.globalCompositeOperation = 'source-over';
    g.globalAlpha = 1;
    g.beginPath();
    g.rect(x, y, w, h);
    g.clip();
    if (!covered) {
        g.fillStyle = '#000';
        g.fillRect(x, y, w, h);
    }
    Module.hdCanvas.forget();
  },

  hd_canvas_unclip: function () {
    Module.hdCanvas.ctx.restore();
    Module.hdCanvas.forget();  /* restore put back the settings of before the clip */
  },

  // Whether the canvas still holds what was drawn on it: setting its size (even to the same
  // value) and losing the context clear the bitmap and reset the context's state, so a state
  // the drawing never uses is set after each frame and read back before the next.
  hd_canvas_mark_kept: function () {
    Module.hdCanvas.ctx.miterLimit = 7;
  },

  hd_canvas_still_kept: function () {
    var g = Module.hdCanvas.ctx;
    return g.miterLimit === 7 && !(g.isContextLost && g.isContextLost()) ? 1 : 0;
  },

  // The drawing code, made once: the page calls Module.hdCanvas.draw for each batch. Quads in
  // surface pixels, as the engine's Quad lays them out in memory (kQuadBytes each: four corners
  // x, y; u0, v0, u1, v1; then r, g, b, a); blend: 0 alpha, 1 additive, 2 multiply, 3 opaque
  // (the engine's BlendMode).
  hd_canvas_install_drawing: function () {
    var H = Module.hdCanvas;
    var g = H.ctx;
    var kQuadBytes = 52;
    var img = null, handle = 0, blend = 0;
    var W = 1, HH = 1;
    /* The quad being drawn: its corners (surface pixels, and image pixels s, t) from its second
       corner on, round it, and its colour. */
    var px = [0, 0, 0, 0], py = [0, 0, 0, 0], ps = [0, 0, 0, 0], pt = [0, 0, 0, 0];
    var cr = 0, cg = 0, cb = 0, ca = 0;
    var X = function(k) { return px[k]; };
    var Y = function(k) { return py[k]; };
    var S = function(k) { return ps[k]; };
    var T = function(k) { return pt[k]; };

    /* The copy of the part (sx, sy, sw, sh) of img multiplied by the colour: the engine's tint.
       The colour is taken to 16 levels a channel (0 and 255 and the multiples of 17 exact), so
       particles whose colour drifts every frame reuse a few copies instead of making new ones. */
    var tinted = function(sx, sy, sw, sh, r, gr, b) {
        r = Math.round(r / 17) * 17;
        gr = Math.round(gr / 17) * 17;
        b = Math.round(b / 17) * 17;
        var key = handle + '|' + sx + '|' + sy + '|' + sw + '|' + sh + '|' + ((r << 16) | (gr << 8) | b);
        var t = H.tints.get(key);
        if (t) {
            H.tints.delete(key);
            H.tints.set(key, t);
            return t.bitmap;
        }
        if (H.tints.size >= 256) {
            var oldest = H.tints.keys().next().value;
            var gone = H.tints.get(oldest).bitmap;
            if (gone.close) gone.close();
            H.tints.delete(oldest);
        }
        var c = H.offscreen(Math.max(1, Math.round(sw)), Math.max(1, Math.round(sh)));
        var tg = c.getContext('2d');
        tg.imageSmoothingEnabled = false;
        tg.drawImage(img, sx, sy, sw, sh, 0, 0, c.width, c.height);
        tg.globalCompositeOperation = 'multiply';
        tg.fillStyle = 'rgb(' + r + ',' + gr + ',' + b + ')';
        tg.fillRect(0, 0, c.width, c.height);
        tg.globalCompositeOperation = 'destination-in';
        tg.drawImage(img, sx, sy, sw, sh, 0, 0, c.width, c.height);
        var bitmap = H.freeze(c);
        H.tints.set(key, { image: handle, bitmap: bitmap });
        return bitmap;
    };

    var m = [0, 0, 0, 0, 0, 0];
    var quad = [0, 1, 2, 3];  /* the corners of the quad drawn, in order */
    /* The affine map from image pixels to surface pixels through corners a, b, c. */
    var solve = function(a, b, c) {
        var s1 = S(b) - S(a), t1 = T(b) - T(a), s2 = S(c) - S(a), t2 = T(c) - T(a);
        var det = s1 * t2 - s2 * t1;
        if (Math.abs(det) < 1e-9) return false;
        var x1 = X(b) - X(a), y1 = Y(b) - Y(a), x2 = X(c) - X(a), y2 = Y(c) - Y(a);
        m[0] = (x1 * t2 - x2 * t1) / det;
        m[1] = (y1 * t2 - y2 * t1) / det;
        m[2] = (x2 * s1 - x1 * s2) / det;
        m[3] = (y2 * s1 - y1 * s2) / det;
        m[4] = X(a) - m[0] * S(a) - m[2] * T(a);
        m[5] = Y(a) - m[1] * S(a) - m[3] * T(a);
        return true;
    };
    var fits = function(k) {
        return Math.abs(m[0] * S(k) + m[2] * T(k) + m[4] - X(k)) < 0.05 &&
               Math.abs(m[1] * S(k) + m[3] * T(k) + m[5] - Y(k)) < 0.05;
    };
    /* An upright (or quarter-turned) quad gets whole-pixel edges, as WebGL fills the pixels
       whose centres it covers: the canvas would smooth a fractional edge, and tiles laid side
       by side would show the background through a faint seam. False: it covers no pixel. */
    var snap = function(s0, s1, t0, t1) {
        var round = function(scale, offset, a, b) {
            var ra = Math.round(scale * a + offset), rb = Math.round(scale * b + offset);
            if (ra === rb) return null;
            var k = (rb - ra) / (b - a);
            return [k, ra - k * a];
        };
        var x, y;
        if (Math.abs(m[1]) < 1e-6 && Math.abs(m[2]) < 1e-6) {
            x = round(m[0], m[4], s0, s1);
            y = round(m[3], m[5], t0, t1);
            if (!x || !y) return false;
            m[0] = x[0]; m[4] = x[1]; m[3] = y[0]; m[5] = y[1];
        } else if (Math.abs(m[0]) < 1e-6 && Math.abs(m[3]) < 1e-6) {
            x = round(m[2], m[4], t0, t1);
            y = round(m[1], m[5], s0, s1);
            if (!x || !y) return false;
            m[2] = x[0]; m[4] = x[1]; m[1] = y[0]; m[5] = y[1];
        }
        return true;
    };
    var identity = function() {
        if (!H.identity) { g.setTransform(1, 0, 0, 1, 0, 0); H.identity = true; }
    };
    var transform = function() {
        g.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
        H.identity = false;
    };
    var path = function(corners) {
        g.beginPath();
        g.moveTo(X(corners[0]), Y(corners[0]));
        for (var q = 1; q < corners.length; ++q) g.lineTo(X(corners[q]), Y(corners[q]));
        g.closePath();
    };

    /* One quad (corners in order round it). */
    var drawShape = function(corners) {
        var a = corners[0];
        var r = cr, gr = cg, b = cb, al = ca, q;
        if (al === 0 && blend !== 3) return;
        var alpha = blend === 3 ? 1 : al / 255;
        if (alpha !== H.alpha) { g.globalAlpha = alpha; H.alpha = alpha; }
        if (!img) {
            var fill = 'rgb(' + r + ',' + gr + ',' + b + ')';
            if (fill !== H.lastFill) { g.fillStyle = fill; H.lastFill = fill; }
            identity();
            path(corners);
            g.fill();
            return;
        }
        if (!solve(corners[0], corners[1], corners[2])) return;
        var white = r === 255 && gr === 255 && b === 255;
        if (fits(corners[3])) {
            var s0 = S(a), s1 = s0, t0 = T(a), t1 = t0;
            for (q = 1; q < 4; ++q) {
                s0 = Math.min(s0, S(corners[q])); s1 = Math.max(s1, S(corners[q]));
                t0 = Math.min(t0, T(corners[q])); t1 = Math.max(t1, T(corners[q]));
            }
            var rect = true;
            for (q = 0; q < 4 && rect; ++q) {
                var sq = S(corners[q]), tq = T(corners[q]);
                rect = (Math.abs(sq - s0) < 1e-3 || Math.abs(sq - s1) < 1e-3) && (Math.abs(tq - t0) < 1e-3 || Math.abs(tq - t1) < 1e-3);
            }
            if (rect && s1 - s0 > 0 && t1 - t0 > 0) {
                if (!snap(s0, s1, t0, t1)) return;
                var src = white ? img : tinted(s0, t0, s1 - s0, t1 - t0, r, gr, b);
                var sx = white ? s0 : 0, sy = white ? t0 : 0;
                var sw = white ? s1 - s0 : src.width, sh = white ? t1 - t0 : src.height;
                if (m[0] > 0 && m[3] > 0 && Math.abs(m[1]) < 1e-6 && Math.abs(m[2]) < 1e-6) {
                    /* Neither turned nor flipped: the destination rectangle alone places it. */
                    identity();
                    g.drawImage(src, sx, sy, sw, sh, m[0] * s0 + m[4], m[3] * t0 + m[5], m[0] * (s1 - s0), m[3] * (t1 - t0));
                } else {
                    transform();
                    g.drawImage(src, sx, sy, sw, sh, s0, t0, s1 - s0, t1 - t0);
                }
                return;
            }
        }
        /* Anything else: each triangle clipped, the whole image under its own mapping. */
        var tris = [[corners[0], corners[1], corners[2]], [corners[0], corners[2], corners[3]]];
        for (q = 0; q < tris.length; ++q) {
            if (!solve(tris[q][0], tris[q][1], tris[q][2])) continue;
            g.save();
            g.setTransform(1, 0, 0, 1, 0, 0);
            path(tris[q]);
            g.clip();
            g.setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
            g.drawImage(white ? img : tinted(0, 0, W, HH, r, gr, b), 0, 0, W, HH);
            g.restore();
            H.identity = false;  /* the restore keeps what was set before the save */
        }
    };

    H.draw = function(h, linear, qp, count, bl, F, U) {
        handle = h;
        img = h ? H.images[h] : null;
        if (h && !img) return;
        blend = bl;
        W = img ? img.width : 1;
        HH = img ? img.height : 1;
        var op = blend === 1 ? 'lighter' : blend === 2 ? 'multiply' : 'source-over';
        if (op !== H.op) { g.globalCompositeOperation = op; H.op = op; }
        var smooth = linear !== 0;
        if (img && smooth !== H.smooth) { g.imageSmoothingEnabled = smooth; H.smooth = smooth; }
        for (var i = 0; i < count; ++i) {
            var at = qp + i * kQuadBytes, f = at >> 2;
            var u0 = F[f + 8], v0 = F[f + 9], u1 = F[f + 10], v1 = F[f + 11];
            /* Corners 1, 2, 3, 0 of the quad, with the image's top-right, top-left, bottom-left
               and bottom-right pixels: its mapping is solved from the first three. */
            for (var k = 0; k < 4; ++k) {
                var c = (k + 1) % 4;
                px[k] = F[f + 2 * c];
                py[k] = F[f + 2 * c + 1];
                ps[k] = (c === 0 || c === 3 ? u0 : u1) * W;
                pt[k] = (c < 2 ? v1 : v0) * HH;
            }
            cr = U[at + 48]; cg = U[at + 49]; cb = U[at + 50]; ca = U[at + 51];
            drawShape(quad);
        }
    };
  },

  hd_canvas_draw: function (handle, linear, quads, count, blend) {
    Module.hdCanvas.draw(handle, linear, quads, count, blend, HEAPF32, HEAPU8);
  },

  // The drawing buffer's pixels, top row first, into out (w * h * 4 bytes).
  hd_canvas_read: function (out, w, h) {
    var px = Module.hdCanvas.ctx.getImageData(0, 0, w, h).data;
    HEAPU8.set(px, out);
  },
});
