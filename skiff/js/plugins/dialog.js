(function () {
  var skiff = window.__SKIFF__;
  if (!skiff) return;
  var invoke = skiff.core.invoke;
  function text(value) { return value === undefined ? "" : String(value); }
  var dialog = {
    ask: function (message, options) { return invoke("plugin:dialog|ask", Object.assign({ message: text(message) }, options || {})); },
    confirm: function (message, options) { return invoke("plugin:dialog|confirm", Object.assign({ message: text(message) }, options || {})); },
    message: function (message, options) { return invoke("plugin:dialog|message", Object.assign({ message: text(message) }, options || {})); },
    open: function (options) { return invoke("plugin:dialog|open", { options: options || {} }); },
    save: function (options) { return invoke("plugin:dialog|save", { options: options || {} }); }
  };
  Object.defineProperty(skiff, "dialog", { value: Object.freeze(dialog), enumerable: true });
  // The page's own alert, confirm and prompt stay: the shell shows them as native dialogs and
  // they answer synchronously, as pages expect (a Promise from confirm() would always be true).
})();
