#region R
using X = System.Text; // note
/* block */ class @class { int[,] a = {{1}}; string s = @"a""b\"; char c = '\''; }
(int*)p; (int**)*p; x ** y; a <<= 0x1F >>= 017 -> 10UL .5e-3f \u0041b
#endregion
