(function () {
  var skiff = window.__SKIFF__;
  if (!skiff) return;
  var invoke = skiff.core.invoke;
  var shell = {
    open: function (path, openWith) {
      var args = { path: String(path) };
      if (openWith !== undefined) args["with"] = openWith;
      return invoke("plugin:shell|open", args);
    }
  };
  Object.defineProperty(skiff, "shell", { value: Object.freeze(shell), enumerable: true });

  // A click on a link that opens a new window with an outside address goes to the system's
  // handler instead.
  var outside = /^(https?:\/\/|mailto:|tel:)/i;
  document.addEventListener("click", function (event) {
    var target = event.target;
    while (target && !(target.tagName === "A" && target.href)) target = target.parentElement;
    if (!target || target.target !== "_blank" || !outside.test(target.href)) return;
    event.preventDefault();
    shell.open(target.href).catch(function () {});
  }, true);
})();
