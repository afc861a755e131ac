using System;
namespace Demo.Inner {
  [Serializable] public class Shape : Base, IDisposable {
    protected int sides, corners;
    public const int Max = 4;
    public static string Name { get { return "s"; } }
    public Shape(int sides) : base() { this.sides = sides; }
    public virtual double Area(double scale, ref int count, params object[] rest) {
      int local = 1; x * y; for (int i = 0; i < 3; i++) { local += (int)scale; }
      switch (count) { case 1: break; default: goto case 1; }
      try { } catch (Exception e) { } finally { }
      return local * scale;
    }
    public event EventHandler Changed;
    public int this[int i] { get { return i; } }
    public static Shape operator +(Shape a, Shape b) { return a; }
    ~Shape() { }
    public struct Point { public int X; }
    public enum Kind { A = 1, B, }
    public delegate void Handler(object sender);
    public List<int> Items { get; private set; } = new List<int>();
    void Lambda() { list.ForEach(x => { Use(x); }); }
  }
  interface IArea { double Area(); int P { get; } }
}
