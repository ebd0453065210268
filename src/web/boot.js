// Appended to the module's loader (kv20.js). In the page the module starts compiling and running
// as soon as this classic script has run, while the page's own modules are still on their way;
// what the module tells the page meanwhile waits in order until the page attaches (bridge.js).
// Elsewhere (node) nothing starts until asked.
if (typeof document === 'object' && !globalThis.kv20Boot) {
  const waiting = [];
  let page = null;
  // The bytes the module hands over are views of its memory: a waiting call keeps a copy.
  const kept = (arg) => (ArrayBuffer.isView(arg) ? arg.slice() : arg);
  const late = new Proxy({}, {
    get: (_, name) => (...args) => {
      if (page) return page[name](...args);
      waiting.push([name, args.map(kept)]);
      return undefined;
    },
  });
  globalThis.kv20Boot = {
    module: createKv20({ page: late }),
    attach(real) {
      page = real;
      for (const [name, args] of waiting.splice(0)) real[name](...args);
      return this.module;
    },
  };
}
