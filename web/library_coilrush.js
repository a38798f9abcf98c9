// Runtime helpers that SDL's audio calls from its inline JavaScript; listing them here makes the
// link keep them.
mergeInto(LibraryManager.library, {
  coilrush_keep_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  coilrush_keep_sdl_helpers: function() {},
});
