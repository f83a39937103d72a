#include "host/web/PageInput.h"

#include <emscripten.h>

namespace {

// The browser's touch-action on the page stops panning and zooming; preventDefault on the game's
// touches also stops the mouse events copied from them (they would tap twice) and the long-press
// menu. A right click's menu is refused on the game as well.
EM_JS(void, hd_page_listen_pointers, (), {
    var canvas = Module.canvas;
    var clamp = function(v, lo, hi) { return v < lo ? lo : v > hi ? hi : v; };
    var send = function(kind, id, clientX, clientY) {
        var r = canvas.getBoundingClientRect();
        _hd_web_pointer(kind, id, clamp(clientX - r.left, 0, r.width), clamp(clientY - r.top, 0, r.height));
    };
    // The page's buttons (start again, notices) are the page's; so is everything after the end.
    var forGame = function(e) {
        if (_hd_web_ended()) return false;
        var t = e.target;
        return !(t && t.closest && t.closest('button, a, input, select, textarea, label'));
    };
    var touches = function(kind) {
        return function(e) {
            if (!forGame(e)) return;
            // A browser that sent the touch without waiting for the page (its main thread was busy)
            // cannot take it back; touch-action already keeps the page still under it.
            if (e.cancelable) e.preventDefault();
            for (var i = 0; i < e.changedTouches.length; ++i) {
                var t = e.changedTouches[i];
                send(kind, t.identifier, t.clientX, t.clientY);
            }
        };
    };
    var opts = { passive: false, capture: true };
    document.addEventListener('touchstart', touches(0), opts);
    document.addEventListener('touchmove', touches(1), opts);
    document.addEventListener('touchend', touches(2), opts);
    document.addEventListener('touchcancel', touches(3), opts);

    var mouseDown = false;
    document.addEventListener('mousedown', function(e) {
        if (e.button !== 0 || !forGame(e)) return;
        // The copy a browser makes of a touch it could not hold back: that touch has tapped already.
        if (e.sourceCapabilities && e.sourceCapabilities.firesTouchEvents) return;
        e.preventDefault();  // no text selection, no focus taken from the game
        canvas.focus({ preventScroll: true });
        mouseDown = true;
        send(0, -1, e.clientX, e.clientY);
    }, true);
    window.addEventListener('mousemove', function(e) {
        if (mouseDown) send(1, -1, e.clientX, e.clientY);
    }, true);
    var up = function(e) {
        if (!mouseDown || (e.type === 'mouseup' && e.button !== 0)) return;
        mouseDown = false;
        send(2, -1, e.clientX, e.clientY);
    };
    window.addEventListener('mouseup', up, true);
    document.documentElement.addEventListener('mouseleave', up);
    document.addEventListener('contextmenu', function(e) { if (forGame(e)) e.preventDefault(); }, true);
    // A quick second tap must not zoom the page where touch-action is not honoured.
    document.addEventListener('dblclick', function(e) { if (forGame(e)) e.preventDefault(); }, true);
});

}  // namespace

void listenToPagePointers() { hd_page_listen_pointers(); }
