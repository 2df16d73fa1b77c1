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
  // Native dialogs in place of the page's own; they answer asynchronously.
  window.alert = function (message) { return dialog.message(message); };
  window.confirm = function (message) { return dialog.confirm(message); };
})();
