// The module: loading it, the numbers it gives its inputs by, and strings and bytes handed to it.
// Until it has loaded nothing reaches it: a call made before then does nothing and says so
// through early(), so an eager click meets a page still loading rather than a broken one.
export const codes = { verb: {}, key: {}, unit: {} };
let mod = null;
let early = () => {};

export const loaded = () => mod !== null;
// Whether the module has loaded; if not, early() says so.
export const ready = () => mod !== null || (early(), false);
export const onEarly = (tell) => { early = tell; };

// createKv20 is the module's loader, a classic script the page runs first; it has started the
// module already, and what the module said meanwhile reaches page now.
export async function load(page) {
  const boot = globalThis.kv20Boot;
  const m = await (boot ? boot.attach(page) : globalThis.createKv20({ page }));
  // "on=0 off=1 ... key-push=1 ... unit-mph=0 ...": the verbs, then the keys and the units.
  for (const pair of m.UTF8ToString(m._kv20_codes()).trim().split(' ')) {
    const [name, value] = pair.split('=');
    const [group, short] = name.startsWith('key-') ? ['key', name.slice(4)]
      : name.startsWith('unit-') ? ['unit', name.slice(5)] : ['verb', name];
    codes[group][short] = Number(value);
  }
  mod = m;
  return m;
}

// Calls the module's export kv20_NAME, or, before the module has loaded, tells early() and
// answers undefined.
export function call(name, ...args) {
  if (!mod) {
    early();
    return undefined;
  }
  return mod['_kv20_' + name](...args);
}

// The same for an export that answers a string.
export const text = (name, ...args) => {
  const at = call(name, ...args);
  return at === undefined ? undefined : mod.UTF8ToString(at);
};

// What the page asks before an input reaches the instrument (a demonstration playing pauses
// instead); true lets it through.
let letThrough = () => true;
export const beforeInput = (ask) => { letThrough = ask; };

// One input of the page, as the verb and its value (a key's name for a key).
export const give = (verb, value = 0) =>
  letThrough() ? call('give', codes.verb[verb], verb === 'key' ? codes.key[value] : value) : undefined;

// Strings and bytes for the module, in its memory for the length of one call. (Emscripten's
// ccall would answer with a promise while the run loop sleeps, which is nearly always.)
export function withBytes(bytes, use) {
  if (!mod) return early();
  const at = mod._malloc(bytes.length + 1);
  try {
    mod.HEAPU8.set(bytes, at);
    mod.HEAPU8[at + bytes.length] = 0;
    return use(at);
  } finally {
    mod._free(at);
  }
}
export const withString = (s, use) => withBytes(new TextEncoder().encode(s), use);
export const heap = () => mod.HEAPU8;
export const utf8 = (at) => mod.UTF8ToString(at);
