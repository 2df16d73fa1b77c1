// Page events: listen, once, emit, emitTo.
(function () {
  'use strict';
  const skiff = window.__SKIFF__;
  if (!skiff || skiff.event) return;
  const invoke = skiff.core.invoke;

  // A target is {kind, label?}; a text names the windows of that label.
  function targetOf(target) {
    if (target === undefined || target === null) return { kind: 'Any' };
    if (typeof target === 'string') return { kind: 'AnyLabel', label: target };
    return target;
  }

  // Resolves with a function that ends the listener.
  async function listen(event, handler, options = {}) {
    const callback = skiff.__callbackArgs(handler);
    let eventId;
    try {
      eventId = await invoke('plugin:event|listen',
        { event, target: targetOf(options.target), ...callback });
    } catch (error) {
      skiff.core.unregisterCallback(callback.handler);
      throw error;
    }
    return function unlisten() {
      skiff.core.unregisterCallback(callback.handler);
      return invoke('plugin:event|unlisten', { event, eventId });
    };
  }

  async function once(event, handler, options = {}) {
    let unlisten = null;
    let fired = false;
    unlisten = await listen(event, (message) => {
      if (fired) return;
      fired = true;
      if (unlisten) unlisten();
      handler(message);
    }, options);
    // The event may have come before the listener's id did.
    if (fired) unlisten();
    return unlisten;
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: targetOf(target), event, payload });
  }

  Object.defineProperty(skiff, 'event', {
    value: Object.freeze({ listen, once, emit, emitTo }),
    enumerable: true,
  });
})();
