function f(a, b) { if (a) { return b } else { x = a + b * 2 } }
for (var i = 0; i < 3; i++) { with (document) { write("x") } }
var d = new Date(); d.getHours()
