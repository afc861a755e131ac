/* open comment
class A { String s = "open
 char c = 'x; }