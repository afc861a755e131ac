x = "a\tb"
a(); }
if (x) y = 1 else y = 2
0x1F + 017 + .5 + 1.5e-3 + 10L
