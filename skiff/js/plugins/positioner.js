(function () {
  var skiff = window.__SKIFF__;
  if (!skiff) return;
  var Position = Object.freeze({
    TopLeft: 0, TopRight: 1, BottomLeft: 2, BottomRight: 3, TopCenter: 4,
    BottomCenter: 5, LeftCenter: 6, RightCenter: 7, Center: 8
  });
  var names = ["TopLeft", "TopRight", "BottomLeft", "BottomRight", "TopCenter",
    "BottomCenter", "LeftCenter", "RightCenter", "Center"];
  var positioner = {
    Position: Position,
    moveWindow: function (position) {
      var name = typeof position === "number" ? names[position] : position;
      return skiff.core.invoke("plugin:positioner|move_window", { position: name });
    }
  };
  Object.defineProperty(skiff, "positioner", { value: Object.freeze(positioner), enumerable: true });
})();
