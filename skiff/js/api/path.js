// Path computations (POSIX) and the folders of the user and of the application.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.path) return;
  const invoke = skiff.core.invoke;

  const names = ['Audio', 'Cache', 'Config', 'Data', 'LocalData', 'Document', 'Download',
    'Picture', 'Public', 'Video', 'Resource', 'Temp', 'AppConfig', 'AppData', 'AppLocalData',
    'AppCache', 'AppLog', 'Desktop', 'Executable', 'Font', 'Home', 'Runtime', 'Template'];
  const BaseDirectory = Object.freeze(Object.fromEntries(names.map((name) => [name, name])));

  function call(command, args) {
    return invoke('plugin:path|' + command, args);
  }

  function resolveDirectory(directory, path) {
    return call('resolve_directory', path === undefined ? { directory } : { directory, path });
  }

  const api = {
    BaseDirectory,
    sep: '/',
    delimiter: ':',
    resolveDirectory,
    resolve: (...paths) => call('resolve', { paths }),
    normalize: (path) => call('normalize', { path }),
    join: (...paths) => call('join', { paths }),
    dirname: (path) => call('dirname', { path }),
    extname: (path) => call('extname', { path }),
    basename: (path, ext) => call('basename', ext === undefined ? { path } : { path, ext }),
    isAbsolute: (path) => call('is_absolute', { path }),
  };
  // appDataDir(), downloadDir(), homeDir(), ...
  for (const name of names) {
    api[name.charAt(0).toLowerCase() + name.slice(1) + 'Dir'] = () => resolveDirectory(name);
  }

  Object.defineProperty(skiff, 'path', { value: Object.freeze(api), enumerable: true });
})();
