// The application's name and version, and the shell's.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.app) return;
  const invoke = skiff.core.invoke;

  Object.defineProperty(skiff, 'app', {
    value: Object.freeze({
      getName: () => invoke('plugin:app|name'),
      getVersion: () => invoke('plugin:app|version'),
      getSkiffVersion: () => invoke('plugin:app|skiff_version'),
    }),
    enumerable: true,
  });
})();
