(function () {
  var skiff = window.__SKIFF__;
  if (!skiff) return;
  var invoke = skiff.core.invoke;
  function list(shortcuts) { return Array.isArray(shortcuts) ? shortcuts : [shortcuts]; }
  var globalShortcut = {
    // `handler` gets {shortcut, id, state: "Pressed" | "Released"} for each press and release.
    register: function (shortcuts, handler) {
      var callback = skiff.__callbackArgs(function (event) { handler(event); });
      return invoke("plugin:global-shortcut|register", {
        shortcuts: list(shortcuts), handler: callback.handler, document: callback.document
      }).catch(function (error) {
        skiff.core.unregisterCallback(callback.handler);
        throw error;
      });
    },
    unregister: function (shortcuts) {
      return invoke("plugin:global-shortcut|unregister", { shortcuts: list(shortcuts) });
    },
    isRegistered: function (shortcut) {
      return invoke("plugin:global-shortcut|is_registered", { shortcut: shortcut });
    }
  };
  Object.defineProperty(skiff, "globalShortcut", { value: Object.freeze(globalShortcut), enumerable: true });
})();
