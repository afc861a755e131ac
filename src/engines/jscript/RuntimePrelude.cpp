/*
 * Holds a script that makes a newer JavaScript engine's built-ins answer as JScript's do, and
 * hands it out as text. The script is one function of a runtime object and the global object.
 * Called, it saves the engine's own functions, then puts wrappers over errors, call and apply,
 * Function, numbers, dates, regular expressions and strings. Work the script can't do itself, such
 * as error texts, the source pre-pass and some rounding, goes to the runtime object. The last
 * match and the translation cache live inside that call, so each global has its own.
 */
#include "engines/jscript/RuntimePrelude.h"

namespace engines {

namespace {

// Runs before any script, in strict mode so that `this` is never boxed. It
// keeps its own references to the built-ins it replaces, so that scripts
// changing them later cannot change what it does. Functions that every
// script may call often take rest parameters rather than reading
// `arguments`, which costs that engine far more.
const char16_t Source[] = uR"JS(
(function (runtime, global) {
    'use strict';
    var reflectApply = Reflect.apply, reflectConstruct = Reflect.construct;
    var defineProperty = Object.defineProperty, getPrototypeOf = Object.getPrototypeOf;
    var setPrototypeOf = Object.setPrototypeOf, isArray = Array.isArray;
    var hasOwnProperty = Object.prototype.hasOwnProperty, objectToString = Object.prototype.toString;
    var arraySlice = Array.prototype.slice;

    function define(object, name, value) {
        defineProperty(object, name, { value: value, writable: true, configurable: true, enumerable: false });
    }
    function named(name, length, fn) {
        defineProperty(fn, 'name', { value: name, configurable: true });
        defineProperty(fn, 'length', { value: length, configurable: true });
        return fn;
    }
    function has(object, name) { return reflectApply(hasOwnProperty, object, [name]); }
    function classOf(value) { return reflectApply(objectToString, value, []); }
    function toInteger(value) {
        var n = +value;
        return n !== n ? 0 : n < 0 ? Math.ceil(n) : Math.floor(n);
    }

    // ---- Errors: `number` and `description` as JScript has them.
    var NativeError = global.Error;
    var kinds = {};
    function made(info) {
        var error = new kinds[info[2]](info[1]);
        define(error, 'number', info[0]);
        return error;
    }
    function jscriptError(number, argument) {
        return made(runtime.errorInfo(number, argument === undefined ? '' : String(argument)));
    }
    // JScript's constructors take (number, description): a number alone is
    // the number, text alone the description; an error made without a
    // number has 0.
    function wrapConstructor(name) {
        var Native = global[name];
        kinds[name] = Native;
        var Wrapper = named(name, 2, function (number, description) {
            var numbered = typeof number === 'number';
            var text = numbered ? description : number;
            var args = (numbered ? arguments.length > 1 : arguments.length > 0) && text !== undefined ? [String(text)] : [];
            var error = reflectConstruct(Native, args, new.target || Wrapper);
            define(error, 'number', numbered ? number : 0);
            return error;
        });
        Wrapper.prototype = Native.prototype;
        define(Native.prototype, 'constructor', Wrapper);
        define(global, name, Wrapper);
    }
    ['Error', 'TypeError', 'RangeError', 'SyntaxError', 'ReferenceError', 'URIError', 'EvalError'].forEach(wrapConstructor);

    // Translations by name and message: a loop that catches the same error
    // asks again and again, and the runtime is far to call.
    var translated = Object.create(null), translatedCount = 0;
    function translation(name, message) {
        var key = name + '\n' + message;
        var info = translated[key];
        if (info === undefined) {
            if (++translatedCount > 256) {
                translated = Object.create(null);
                translatedCount = 1;
            }
            info = translated[key] = runtime.translateError(name, message);
        }
        return info;
    }
    // An error the engine raised has no number of its own: it gets JScript's
    // number, text and kind ('x' is undefined is a TypeError there).
    function caught(value) {
        if (value === null || typeof value !== 'object' || has(value, 'number') || !(value instanceof NativeError))
            return value;
        var info = translation(String(value.name), String(value.message));
        define(value, 'number', info[0]);
        define(value, 'message', info[1]);
        var prototype = kinds[info[2]].prototype;
        if (getPrototypeOf(value) !== prototype)
            setPrototypeOf(value, prototype);
        return value;
    }
    define(global, '__jscriptCaught', caught);
    defineProperty(NativeError.prototype, 'number', {
        get: function () { caught(this); return has(this, 'number') ? this.number : undefined; },
        set: function (value) { define(this, 'number', value); },
        configurable: true
    });
    defineProperty(NativeError.prototype, 'description', {
        get: function () { caught(this); return this.message; },
        set: function (value) { define(this, 'description', value); },
        configurable: true
    });
    ['encodeURI', 'encodeURIComponent'].forEach(function (name) {
        var encode = global[name];
        define(global, name, named(name, 1, function (text) {
            try {
                return encode(text);
            } catch (e) {
                throw jscriptError(5024);
            }
        }));
    });

    // ---- call and apply. The engine's own crash when called with no
    // arguments at all (Object.prototype.toString.call()); as in JScript, a
    // missing or null `this` is the global object.
    function thisFor(value) { return value === undefined || value === null ? global : value; }
    define(Function.prototype, 'call', function call(thisArg, ...rest) {
        if (typeof this !== 'function')
            throw jscriptError(5002);
        return reflectApply(this, thisFor(thisArg), rest);
    });
    define(Function.prototype, 'apply', function apply(thisArg, list) {
        if (typeof this !== 'function')
            throw jscriptError(5002);
        if (list === undefined || list === null)
            list = [];
        else if (!isArray(list) && classOf(list) !== '[object Arguments]')
            throw jscriptError(5028);
        return reflectApply(this, thisFor(thisArg), list);
    });
    // f.arguments outside the running f (inside, the pre-pass makes it `arguments`).
    defineProperty(Function.prototype, 'arguments', {
        get: function () { return null; },
        set: function () {},
        configurable: true
    });

    // ---- Text compiled at run time gets the same pre-pass as scripts.
    function source(text, functionBody) {
        var result = runtime.legacySource(text, functionBody);
        if (typeof result !== 'string')
            throw made(result);
        return result;
    }
    define(global, '__jscriptSource', function (text) { return typeof text === 'string' ? source(text, false) : text; });
    var NativeFunction = global.Function;
    var FunctionWrapper = named('Function', 1, function () {
        var args = reflectApply(arraySlice, arguments, []);
        for (var i = 0; i < args.length; ++i)
            args[i] = String(args[i]);
        if (args.length > 0)
            args[args.length - 1] = source(args[args.length - 1], true);
        return reflectConstruct(NativeFunction, args);
    });
    FunctionWrapper.prototype = NativeFunction.prototype;
    define(NativeFunction.prototype, 'constructor', FunctionWrapper);
    define(global, 'Function', FunctionWrapper);

    // ---- Methods that JScript's errors name by the kind of `this` they need.
    function guardThis(prototype, className, number, names) {
        names.forEach(function (name) {
            var method = prototype[name];
            if (typeof method !== 'function')
                return;
            define(prototype, name, named(name, method.length, function (...rest) {
                if (classOf(this) !== className)
                    throw jscriptError(number);
                return reflectApply(method, this, rest);
            }));
        });
    }
    var NativeDate = global.Date;
    guardThis(Number.prototype, '[object Number]', 5001, ['toString', 'toLocaleString', 'valueOf', 'toPrecision']);
    guardThis(String.prototype, '[object String]', 5005, ['toString', 'valueOf']);
    guardThis(Boolean.prototype, '[object Boolean]', 5010, ['toString', 'valueOf']);

    // ---- Numbers: toFixed and toExponential round the decimal text.
    var numberValueOf = Number.prototype.valueOf;
    function thisNumber(value) {
        if (typeof value === 'number')
            return value;
        if (classOf(value) === '[object Number]')
            return reflectApply(numberValueOf, value, []);
        throw jscriptError(5001);
    }
    // The engine's own answer is JScript's unless the shortest text of the
    // number must gain zeros (the engine shows binary digits there) or drops
    // exactly one digit 5 (the engine rounds the binary value, which may lie
    // below it); those cases are written here or by the runtime.
    var nativeToFixed = Number.prototype.toFixed, nativeToExponential = Number.prototype.toExponential;
    function zeros(count) {
        var text = '';
        while (count-- > 0)
            text += '0';
        return text;
    }
    define(Number.prototype, 'toFixed', function toFixed(fractionDigits) {
        var x = thisNumber(this), digits = toInteger(fractionDigits);
        if (digits < 0 || digits > 20)
            throw jscriptError(5026);
        if (x !== x || x >= 1e21 || x <= -1e21)
            return String(x);
        var text = String(x < 0 ? -x : x);
        if (text.indexOf('e') < 0) {
            var point = text.indexOf('.');
            var fraction = point < 0 ? 0 : text.length - point - 1;
            if (fraction <= digits)
                return (x < 0 ? '-' : '') + text + (point < 0 && digits > 0 ? '.' : '') + zeros(digits - fraction);
            if (fraction > digits + 1 || text.charAt(text.length - 1) !== '5')
                return reflectApply(nativeToFixed, x, [digits]);
        }
        return runtime.fixed(x, digits);
    });
    define(Number.prototype, 'toExponential', function toExponential(fractionDigits) {
        var x = thisNumber(this), digits = toInteger(fractionDigits);
        if (x !== x || x === Infinity || x === -Infinity || fractionDigits === undefined)
            return reflectApply(nativeToExponential, x, []);
        if (digits < 0 || digits > 20)
            throw jscriptError(5026);
        var text = reflectApply(nativeToExponential, x < 0 ? -x : x, []);
        var e = text.indexOf('e'), point = text.indexOf('.');
        var fraction = point < 0 ? 0 : e - point - 1;
        if (fraction <= digits)
            return (x < 0 ? '-' : '') + text.slice(0, e) + (point < 0 && digits > 0 ? '.' : '') +
                zeros(digits - fraction) + text.slice(e);
        if (fraction > digits + 1 || text.charAt(e - 1) !== '5')
            return reflectApply(nativeToExponential, x, [digits]);
        return runtime.exponential(x, digits);
    });

    // ---- Dates: JScript's reading of date text and its own texts.
    var nativeParse = NativeDate.parse, nativeUTC = NativeDate.UTC;
    var dateMethods = {};
    ['getTime', 'getFullYear', 'getMonth', 'getDate', 'getDay', 'getHours', 'getMinutes', 'getSeconds',
     'getTimezoneOffset', 'getUTCFullYear', 'getUTCMonth', 'getUTCDate', 'getUTCDay', 'getUTCHours',
     'getUTCMinutes', 'getUTCSeconds'].forEach(function (name) { dateMethods[name] = NativeDate.prototype[name]; });
    function parseDate(text) {
        text = String(text);
        var f = runtime.parseDate(text);
        if (f === null)
            return nativeParse(text);
        if (f[6] === null)
            return reflectApply(dateMethods.getTime, new NativeDate(f[0], f[1], f[2], f[3], f[4], f[5]), []);
        return nativeUTC(f[0], f[1], f[2], f[3], f[4], f[5]) - f[6] * 60000;
    }
    var DateWrapper = named('Date', 7, function () {
        if (!new.target)
            return dateText(new NativeDate(), true, true);
        if (arguments.length === 1 && typeof arguments[0] === 'string')
            return reflectConstruct(NativeDate, [parseDate(arguments[0])], new.target);
        return reflectConstruct(NativeDate, reflectApply(arraySlice, arguments, []), new.target);
    });
    DateWrapper.prototype = NativeDate.prototype;
    define(NativeDate.prototype, 'constructor', DateWrapper);
    define(DateWrapper, 'parse', named('parse', 1, parseDate));
    define(DateWrapper, 'UTC', nativeUTC);
    define(DateWrapper, 'now', NativeDate.now);
    define(global, 'Date', DateWrapper);

    var dayNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
    var monthNames = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    var longDayNames = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
    var longMonthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August',
                          'September', 'October', 'November', 'December'];
    function two(n) { return n < 10 ? '0' + n : String(n); }
    function thisDate(value) {
        if (classOf(value) !== '[object Date]')
            throw jscriptError(5006);
        return value;
    }
    function get(date, name) { return reflectApply(dateMethods[name], date, []); }
    function zoneText(date) {
        var offset = -get(date, 'getTimezoneOffset');
        if (offset === 0)
            return 'UTC';
        var size = offset < 0 ? -offset : offset;
        return 'UTC' + (offset < 0 ? '-' : '+') + two(Math.floor(size / 60)) + two(size % 60);
    }
    // Local time: "Tue Jan 20 10:00:00 UTC+0100 2009"; an invalid date reads "NaN".
    function dateText(date, withDate, withTime) {
        if (get(date, 'getTime') !== get(date, 'getTime'))
            return 'NaN';
        var day = dayNames[get(date, 'getDay')] + ' ' + monthNames[get(date, 'getMonth')] + ' ' + get(date, 'getDate');
        var time = two(get(date, 'getHours')) + ':' + two(get(date, 'getMinutes')) + ':' +
            two(get(date, 'getSeconds')) + ' ' + zoneText(date);
        if (!withDate)
            return time;
        return day + (withTime ? ' ' + time : '') + ' ' + get(date, 'getFullYear');
    }
    function utcText(date) {
        if (get(date, 'getTime') !== get(date, 'getTime'))
            return 'NaN';
        return dayNames[get(date, 'getUTCDay')] + ', ' + get(date, 'getUTCDate') + ' ' +
            monthNames[get(date, 'getUTCMonth')] + ' ' + get(date, 'getUTCFullYear') + ' ' +
            two(get(date, 'getUTCHours')) + ':' + two(get(date, 'getUTCMinutes')) + ':' +
            two(get(date, 'getUTCSeconds')) + ' UTC';
    }
    // The US English forms, as everywhere else in the program.
    function localeDateText(date) {
        return longDayNames[get(date, 'getDay')] + ', ' + longMonthNames[get(date, 'getMonth')] + ' ' +
            two(get(date, 'getDate')) + ', ' + get(date, 'getFullYear');
    }
    function localeTimeText(date) {
        var hours = get(date, 'getHours');
        return (hours % 12 === 0 ? 12 : hours % 12) + ':' + two(get(date, 'getMinutes')) + ':' +
            two(get(date, 'getSeconds')) + (hours < 12 ? ' AM' : ' PM');
    }
    function dateMethod(name, text) {
        define(NativeDate.prototype, name, named(name, 0, function () {
            var date = thisDate(this);
            return get(date, 'getTime') !== get(date, 'getTime') ? 'NaN' : text(date);
        }));
    }
    dateMethod('toString', function (date) { return dateText(date, true, true); });
    dateMethod('toDateString', function (date) { return dateText(date, true, false); });
    dateMethod('toTimeString', function (date) { return dateText(date, false, true); });
    dateMethod('toUTCString', utcText);
    dateMethod('toGMTString', utcText);
    dateMethod('toLocaleString', function (date) { return localeDateText(date) + ' ' + localeTimeText(date); });
    dateMethod('toLocaleDateString', localeDateText);
    dateMethod('toLocaleTimeString', localeTimeText);
    // Two digits only for the years 1900 to 1999.
    define(NativeDate.prototype, 'getYear', named('getYear', 0, function () {
        var year = get(thisDate(this), 'getFullYear');
        return year >= 1900 && year <= 1999 ? year - 1900 : year;
    }));

    // ---- RegExp: the last successful match, kept for RegExp.$1 and the others.
    var NativeRegExp = global.RegExp, nativeExec = NativeRegExp.prototype.exec;
    var nativeReplace = String.prototype.replace, nativeMatch = String.prototype.match;
    var nativeSearch = String.prototype.search;
    // A replace with replacement text, a global match or a search records
    // only what it searched; the match is found again when a script reads a
    // RegExp property, which is rare, rather than on every call.
    var last = { match: null, input: '' };
    // A search whose match is not yet known: all for the last of all matches.
    var pendingRe = null, pendingInput = '', pendingAll = false;
    function remember(match, input) {
        last.match = match;
        last.input = input;
        pendingRe = null;
    }
    function rememberLater(re, input, all) {
        pendingRe = re;
        pendingInput = input;
        pendingAll = all;
    }
    function lastMatch() {
        if (pendingRe !== null) {
            // Source and flags never change, so the search runs again as it ran.
            var all = pendingAll, input = pendingInput;
            var flags = reflectApply(nativeReplace, pendingRe.flags, [/[gy]/g, '']);
            var re = new NativeRegExp(pendingRe.source, all ? flags + 'g' : flags);
            var match, found = null;
            pendingRe = null;
            while ((match = reflectApply(nativeExec, re, [input])) !== null) {
                found = match;
                if (!all)
                    break;
                if (match[0] === '')
                    re.lastIndex = re.lastIndex + 1;
            }
            if (found !== null)
                remember(found, input);
        }
        return last;
    }
    function exec(string) {
        if (!(this instanceof NativeRegExp))
            throw jscriptError(5016);
        var input = String(string);
        var match = reflectApply(nativeExec, this, [input]);
        if (match !== null)
            remember(match, input);
        return match;
    }
    define(NativeRegExp.prototype, 'exec', exec);
    define(NativeRegExp.prototype, 'test', function test(string) {
        return reflectApply(exec, this, [string]) !== null;
    });
    function staticGetter(name, read) {
        defineProperty(NativeRegExp, name, { get: read, set: function () {}, configurable: true, enumerable: false });
    }
    function group(n) {
        return function () {
            var m = lastMatch().match;
            return m && n < m.length && m[n] !== undefined ? String(m[n]) : '';
        };
    }
    for (var n = 1; n <= 9; ++n)
        staticGetter('$' + n, group(n));
    ['lastMatch', '$&'].forEach(function (name) { staticGetter(name, group(0)); });
    ['lastParen', '$+'].forEach(function (name) {
        staticGetter(name, function () {
            var m = lastMatch().match;
            return m && m.length > 1 ? group(m.length - 1)() : '';
        });
    });
    ['leftContext', '$`'].forEach(function (name) {
        staticGetter(name, function () { return lastMatch().match ? last.input.slice(0, last.match.index) : ''; });
    });
    ['rightContext', "$'"].forEach(function (name) {
        staticGetter(name, function () {
            return lastMatch().match ? last.input.slice(last.match.index + String(last.match[0]).length) : '';
        });
    });
    ['input', '$_'].forEach(function (name) {
        defineProperty(NativeRegExp, name, {
            get: function () { return lastMatch().input; },
            set: function (value) { lastMatch().input = String(value); },
            configurable: true, enumerable: false
        });
    });
    function regExpOf(pattern) {
        return pattern instanceof NativeRegExp ? pattern : new NativeRegExp(pattern === undefined ? '' : pattern);
    }
    define(String.prototype, 'match', function match(pattern) {
        var input = String(this), re = regExpOf(pattern);
        if (!re.global)
            return reflectApply(exec, re, [input]);
        var found = reflectApply(nativeMatch, input, [re]);
        if (found !== null)
            rememberLater(re, input, true);
        return found;
    });
    define(String.prototype, 'search', function search(pattern) {
        var input = String(this), re = regExpOf(pattern);
        var index = reflectApply(nativeSearch, input, [re]);
        if (index >= 0)
            rememberLater(re, input, false);
        return index;
    });
    // With a replacement function, every match is remembered before the
    // function runs, so that it may read RegExp.$1.
    define(String.prototype, 'replace', function replace(pattern, replacement) {
        var input = String(this);
        if (!(pattern instanceof NativeRegExp))
            return reflectApply(nativeReplace, input, [pattern, replacement]);
        if (typeof replacement !== 'function') {
            var result = reflectApply(nativeReplace, input, [pattern, replacement]);
            // Text that changed was matched; unchanged text may have been.
            if (result !== input || reflectApply(nativeSearch, input, [pattern]) >= 0)
                rememberLater(pattern, input, pattern.global);
            return result;
        }
        return reflectApply(nativeReplace, input, [pattern, function (...found) {
            var count = found.length - (typeof found[found.length - 1] === 'object' ? 3 : 2);
            var match = reflectApply(arraySlice, found, [0, count]);
            match.index = found[count];
            remember(match, input);
            return reflectApply(replacement, undefined, found);
        }]);
    });

    // ---- The String HTML methods, with JScript's upper-case tags.
    function htmlMethod(name, tag, attribute) {
        var fn = attribute
            ? function (value) { return '<' + tag + ' ' + attribute + '="' + value + '">' + String(this) + '</' + tag + '>'; }
            : function () { return '<' + tag + '>' + String(this) + '</' + tag + '>'; };
        define(String.prototype, name, named(name, attribute ? 1 : 0, fn));
    }
    [['anchor', 'A', 'NAME'], ['big', 'BIG'], ['blink', 'BLINK'], ['bold', 'B'], ['fixed', 'TT'],
     ['fontcolor', 'FONT', 'COLOR'], ['fontsize', 'FONT', 'SIZE'], ['italics', 'I'], ['link', 'A', 'HREF'],
     ['small', 'SMALL'], ['strike', 'STRIKE'], ['sub', 'SUB'], ['sup', 'SUP']].forEach(function (entry) {
        htmlMethod(entry[0], entry[1], entry[2]);
    });

    // ---- The engine's own functions.
    define(global, 'ScriptEngine', named('ScriptEngine', 0, function () { return 'JScript'; }));
    define(global, 'ScriptEngineMajorVersion', named('ScriptEngineMajorVersion', 0, function () { return 5; }));
    define(global, 'ScriptEngineMinorVersion', named('ScriptEngineMinorVersion', 0, function () { return 8; }));
    define(global, 'ScriptEngineBuildVersion', named('ScriptEngineBuildVersion', 0, function () { return 1; }));
    define(global, 'CollectGarbage', named('CollectGarbage', 0, function () { runtime.collectGarbage(); }));

    return { error: jscriptError, caught: caught };
})
)JS";

} // namespace

// Evaluating this text only yields a function; nothing changes until it is called with the runtime
// object and the global object. Call it once for each global, before other scripts: a later call
// would save already replaced functions as the engine's own. It returns two helpers. `error` makes
// a JScript error from a number and an optional argument but does not throw it. `caught` gives an
// engine error its JScript number, text and kind, changing that same object, and passes back
// unchanged any value that is not such an error or already has a number.
QString RuntimePreludeSource()
{
    // Without a length, fromUtf16 reads up to the first zero unit, so the script must not contain
    // a null character. The QString is a copy made on each call. Since the literal is raw, escapes
    // such as '\n' reach the JavaScript engine as written, and the script must not contain the
    // sequence that closes the literal. The text begins with a line break, so its opening
    // parenthesis is on the second line, which matters when reading line numbers in the engine's
    // messages.
    return QString::fromUtf16(Source);
}

} // namespace engines
