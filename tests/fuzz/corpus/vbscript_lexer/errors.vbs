Foo a b
x = 1 :: y = 2
a = b _
+ c
Rem comment
