// Closing the resources the shell keeps for the page (images, menus, tray icons).
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.resources) return;

  Object.defineProperty(skiff, 'resources', {
    value: Object.freeze({
      Resource: skiff.__Resource,
      close: (rid) => skiff.core.invoke('plugin:resources|close', { rid }),
    }),
    enumerable: true,
  });
})();
