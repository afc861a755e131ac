Dim c, d, x, r
Set c = Application.newCALContext("page.html-template")
Set d = c.data
c.setValueEx ".a.b", 5
c.setValueEx "..g", "global"
c.setValueEx ".tag", "?"
d.tag = "!"
r = d.a.b & d.TAG
On Error Resume Next
c.setValueEx ".a.b.c", 2
r = r & Err.Number
Err.Clear
x = d.tag(1)
x = d.a(1, 2)
c.setValueEx ".o.x", 1
Set d.o.x = d.o
x = d.o(1)
Err.Clear
On Error GoTo 0
c.openOutput "", 8
c.appendOutput "text", -1
r = r & c.closeOutput()
c.loadRuntime "runtime"
c.setValueEx ".a", 1
c.unloadRuntime 0
Set p = c.getProperties("values.properties")
r = r & p.title
Set c = Nothing
Set d = Nothing
setGlobal "out", r
Sub Main()
    Dim l, m
    Set l = newList()
    l.addTail 1
    l.addTail l
    Set m = newMap()
    m.add "k", l
    l.removeAll
End Sub
