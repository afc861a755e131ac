#include "browser/BridgeScript.h"

#include "browser/BrowserTexts.h"

#include <QJsonDocument>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// %1 the marker, %2 the key, %3 the message for a refused call (all JSON
// strings). Objects the program hands out become proxies: reading a member
// gets its value, or a function when the member is a method; writing one
// puts the value. The same program object is always the same proxy while
// the page holds it; a proxy the page lets go of is dropped on the program
// side too.
constexpr QStringView Source = uR"JS((function () {
  'use strict';
  const marker = %1, key = %2, refused = %3;
  const ask = window.prompt, apply = Reflect.apply, stringify = JSON.stringify, parse = JSON.parse;
  const proxies = new Map(), handles = new WeakMap(), methods = new Map();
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
      if ('d' in value) return new Date(value.d);
      if ('e' in value) return undefined;
    }
    return value;
  }
  function method(handle, name) {
    const id = handle + '\u0001' + name.toLowerCase();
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
  Object.defineProperty(window, 'external', { value: objectFor(0), writable: false, configurable: false });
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
    return Source.toString().arg(
        JsonText(BridgeCallMarker()), JsonText(key), JsonText(browsertext::NotAvailable.toString()));
}
