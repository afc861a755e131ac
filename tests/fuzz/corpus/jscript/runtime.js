function Main(n, s) {
    var o = { a: [1, 2, 3], s: s }, total = 0;
    for (var k in o) total += String(o[k]).length;
    try { null.x; } catch (e) { total += e.number & 0xFFFF; }
    var re = /(\w)(\d+)?/g, m;
    while ((m = re.exec('a1b22c')) != null) total += m[0].length;
    var d = new Date(2009, 0, 20); total += d.getDay();
    var f = function (x) { return arguments.length + x; };
    total += f.call(null, 1, 2) + f.apply(this, [3]);
    eval('total += 1');
    with (Math) { total += max(1, 2); }
    Print(total, [3, 1, 2].sort().join(), 'abc'.split('').reverse().join(''));
    return total;
}
