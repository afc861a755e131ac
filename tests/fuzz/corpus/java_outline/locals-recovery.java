class A { void f() { int x = 1 } }
int x; class B {}
@interface N { int v() default 1; }
class G<T extends Comparable<T> & I> { List<List<String>> m = new ArrayList<List<String>>() { }; }
