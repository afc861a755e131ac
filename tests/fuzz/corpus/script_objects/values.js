var l = Host.newList();
l.addTail(1); l.addHead("two"); l.addTail(Host.newPoint(1, 2));
var pos = l.getHeadPosition();
while (pos) { var v = l.getNext(pos); }
l.sort(function (a, b) { return String(a) < String(b) ? -1 : 1; });
l.insertAfter(l.getHeadPosition(), l);
var add = l.addTail;
var count = l.getCount;
l = null;
CollectGarbage();
add(3);
var n = count();
var m = Host.newMap();
m.add("k", 1); m.setValue("k2", Host.newList());
m.define("k3", "v");
var x = m.lookup("k") + m.resolve("k3") + m.count;
var it = m.getHeadPosition();
var a = Host.newArray();
a.append(3); a.append("b"); a.setAt(5, a); a.sort();
var as = Host.newAssociation("key", "value");
var rc = Host.newRect(1, 2, 3, 4);
var rg = Host.newRange(0, 0, 1, 1);
var t = Host.newToken();
Host.setGlobal("kept", a);
var back = Host.getGlobal("kept");
Host.removeGlobal("kept");
var reads = [Application.type, Application.path, Application.buildNumber, Application.name, Application.mode,
    Application.userName, Application.dataPath, Application.trace, Host.appName, Host.appVersion, Host.type,
    Host.getVariableType(1), Host.encodeHex("ab"), Host.replaceInString("abc", "b", "x"),
    Host.searchInString("abc", "c"), Application.hash("x"), Application.getEnvironmentVariable("HOME")];
var get = Application.newCALContext;
var c = get("");
c.data.list = m;
c.setValueEx(".list.x", 1);
function Main() {
    var keep = Host.newList().getAt;
    CollectGarbage();
    try { keep(0); } catch (e) { }
}
