// The page's side of PageBackendChoice.cpp: which drawing backend the page can have, and the
// report of the one taken (Module.hdRenderer, read by tests and developers).
mergeInto(LibraryManager.library, {
  // Asks a throw-away canvas (the page's own can hold only one kind of context) whether WebGL
  // is worth drawing with. Returns "" when it is, else why not; the caller frees the text.
  hd_page_webgl_problem__deps: ['malloc'],
  hd_page_webgl_problem: function () {
    var why = "";
    try {
        var probe = document.createElement('canvas');
        var gl = probe.getContext('webgl', { failIfMajorPerformanceCaveat: true });
        if (!gl) {
            why = probe.getContext('webgl') ? 'WebGL has a major performance caveat' : 'no WebGL';
        } else {
            var info = gl.getExtension('WEBGL_debug_renderer_info');
            var renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
            if (/swiftshader|llvmpipe|softpipe|software|basic render|mesa offscreen|subzero/i.test(renderer))
                why = 'WebGL draws in software (' + renderer + ')';
            var lose = gl.getExtension('WEBGL_lose_context');
            if (lose) lose.loseContext();
        }
    } catch (e) {
        why = 'no WebGL (' + e + ')';
    }
    var size = lengthBytesUTF8(why) + 1;
    var out = _malloc(size);
    stringToUTF8(why, out, size);
    return out;
  },

  hd_page_report_renderer: function (name, reason) {
    Module.hdRenderer = { name: UTF8ToString(name), reason: UTF8ToString(reason) };
  },
});
