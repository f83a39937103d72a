// The page's pointers for the game: mouse and touch listeners on the whole document, so a tap on
// the black bars beside the picture reaches the game too, at the nearest point of the picture.
// Every finger keeps its own identifier (a second thumb taps while the first is down). The
// page's own controls (its buttons, and everything once the game has ended) keep their events.
#pragma once

// The kinds of hd_web_pointer's first argument.
enum PagePointer { kPointerDown = 0, kPointerMove = 1, kPointerUp = 2, kPointerCancel = 3 };
// The mouse's identifier; browsers number fingers from 0 up.
constexpr long kMousePointer = -1;

// Installs the listeners; they call the module's hd_web_pointer(kind, id, cssX, cssY) with CSS
// pixels from the canvas's top-left corner, clamped to the canvas.
void listenToPagePointers();
