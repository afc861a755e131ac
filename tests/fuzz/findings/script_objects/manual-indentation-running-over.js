var c = Application.newCALContext();
c.openOutput("", 8);
c.appendOutput("abc", -6);
c.appendOutput("+2000000000", -8);
c.appendOutput("+2000000000", -8);
c.appendOutput("x\n", -3);
c.appendOutput("y\n", -3);
var t = c.closeOutput();
