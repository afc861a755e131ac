var a = 010, b = 0x1F, c = 1.5e3, d = "\x41\u0042\101", e = /a[b-c]+\/(?:d|e)*/gi;
function f(x, y) { return x + y * 2 - (x % y) / 3; }
L: for (var i = 0; i < 10; i++) { if (i & 1) continue L; else if (i > 8) break; }
for (var k in o) { delete o[k]; }
do { x++; } while (x < 3)
while (false) ;
switch (a) { case 1: b = 2; break; default: c = 3; }
try { throw new Error(5, "x"); } catch (e) { e.number; } finally { a = null; }
with (Math) { c = max(a, b); }
var g = function h() { return typeof h; }, arr = [1,,2,], obj = { a: 1, "b": [2], 3: { c: 4 } };
a = b ? c : d ? e : f; a += b -= c *= d /= e %= f <<= 1 >>= 2 >>>= 3 &= 4 |= 5 ^= 6;
new Foo().bar[baz](1)(2); new new F()();
x = !a || ~b && -c !== +d === void e instanceof F in o;
