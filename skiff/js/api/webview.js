// The web view fills its window: its position and size, and the engine's inspector.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.webview) return;
  const invoke = skiff.core.invoke;

  function call(command, label) {
    return invoke('plugin:webview|' + command, label === undefined ? {} : { label });
  }

  Object.defineProperty(skiff, 'webview', {
    value: Object.freeze({
      position: (label) => call('webview_position', label),
      size: (label) => call('webview_size', label),
      toggleDevtools: (label) => call('internal_toggle_devtools', label),
    }),
    enumerable: true,
  });
})();
