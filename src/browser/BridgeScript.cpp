#include "browser/BridgeScript.h"

#include "browser/BrowserTexts.h"

#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// %1 the marker, %2 the key, %3 the message for a refused call, %4 the
// name of the hook through which the program calls the page (all JSON
// strings). Objects the program hands out become proxies: reading a member
// gets its value, or a function when the member is a method; writing one
// puts the value. The same program object is always the same proxy while
// the page holds it; a proxy the page lets go of is dropped on the program
// side too. A member once known to be a method stays one (an object's
// members do not change kind), so reading it again costs no call. A page function handed to the program stays
// in the page under a number ({p: number}) until the program lets go of it. The program calls the page
// through a hook that answers only calls carrying the key: a page function by name or by number, its
// arguments and result crossing as above.
constexpr QStringView Source = uR"JS((function () {
  'use strict';
  const marker = %1, key = %2, refused = %3;
  const ask = window.prompt, apply = Reflect.apply, stringify = JSON.stringify, parse = JSON.parse;
  const proxies = new Map(), handles = new WeakMap(), methods = new Map();
  const functions = new Map(), functionIds = new WeakMap();
  let nextFunction = 1;
  const registry = new FinalizationRegistry(function (handle) {
    proxies.delete(handle);
    send({ o: 'drop', h: handle });
  });
  function send(request) {
    const answer = apply(ask, window, [marker + key + '\u0001' + stringify(request)]);
    if (answer === null || answer === undefined) throw new Error(refused);
    const reply = parse(answer);
    if (reply.x) {
      const error = new Error(reply.x.d);
      error.number = reply.x.n;
      error.description = reply.x.d;
      throw error;
    }
    return reply;
  }
  function toProgram(value) {
    if (value === undefined) return { e: 1 };
    if (value instanceof Date) return { d: value.getTime() };
    if (Array.isArray(value)) return value.map(toProgram);
    if (typeof value === 'function' && !handles.has(value)) {
      let id = functionIds.get(value);
      if (id === undefined) {
        id = nextFunction++;
        functionIds.set(value, id);
        functions.set(id, value);
      }
      return { p: id };
    }
    if (value !== null && (typeof value === 'object' || typeof value === 'function')) {
      const handle = handles.get(value);
      return handle === undefined ? { f: 1 } : { h: handle };
    }
    return value;
  }
  function toPage(value) {
    if (Array.isArray(value)) return value.map(toPage);
    if (value !== null && typeof value === 'object') {
      if ('h' in value) return objectFor(value.h);
      if ('p' in value) return functions.get(value.p);
      if ('d' in value) return new Date(value.d);
      if ('e' in value) return undefined;
    }
    return value;
  }
  function methodId(handle, name) {
    return handle + '\u0001' + name.toLowerCase();
  }
  function method(handle, name) {
    const id = methodId(handle, name);
    let fn = methods.get(id);
    if (!fn) {
      fn = function () {
        return toPage(send({ o: 'call', h: handle, n: name, a: Array.prototype.map.call(arguments, toProgram) }).v);
      };
      methods.set(id, fn);
    }
    return fn;
  }
  function objectFor(handle) {
    const held = proxies.get(handle);
    const existing = held && held.deref();
    if (existing) return existing;
    const proxy = new Proxy({}, {
      get: function (target, name) {
        if (typeof name !== 'string' || name === 'then') return undefined;
        const known = handle !== 0 && methods.get(methodId(handle, name));
        if (known) return known;
        const reply = send({ o: 'get', h: handle, n: name });
        if (reply.m) return method(handle, name);
        if (reply.n) return undefined;
        return toPage(reply.v);
      },
      set: function (target, name, value) {
        if (typeof name !== 'string') return false;
        send({ o: 'put', h: handle, n: name, v: toProgram(value) });
        return true;
      },
      has: function (target, name) {
        return typeof name === 'string' && !send({ o: 'get', h: handle, n: name }).n;
      }
    });
    proxies.set(handle, new WeakRef(proxy));
    handles.set(proxy, handle);
    if (handle !== 0) registry.register(proxy, handle);
    return proxy;
  }
  function fromProgram(givenKey, text) {
    if (givenKey !== key) return null;
    const request = parse(text);
    if (request.o === 'forget') {
      const forgotten = functions.get(request.p);
      functions.delete(request.p);
      if (forgotten) functionIds.delete(forgotten);
      return '{}';
    }
    const target = 'p' in request ? functions.get(request.p) : window[request.n];
    if (request.o === 'has') return stringify({ v: typeof target === 'function' });
    if (typeof target !== 'function') return stringify({ n: 1 });
    try {
      return stringify({ v: toProgram(apply(target, window, request.a.map(toPage))) });
    } catch (e) {
      const number = e && typeof e.number === 'number' ? e.number : 0;
      return stringify({ x: { n: number, d: String(e && e.message !== undefined ? e.message : e) } });
    }
  }
  Object.defineProperty(window, 'external', { value: objectFor(0), writable: false, configurable: false });
  Object.defineProperty(window, %4, { value: fromProgram, writable: false, configurable: false });
})();
)JS";

QString JsonText(const QString& text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList { text }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

QString BridgeCallMarker()
{
    return u"\u0001tavelin-external\u0001"_s;
}

QString BridgeScriptSource(const QString& key)
{
    return Source.toString().arg(JsonText(BridgeCallMarker()), JsonText(key),
        JsonText(browsertext::NotAvailable.toString()), JsonText(BridgeHookName().toString()));
}

QString BridgeHookCall(const QString& key, const QString& request)
{
    return u"window[%1](%2, %3)"_s.arg(
        JsonText(BridgeHookName().toString()), JsonText(key), JsonText(request));
}
