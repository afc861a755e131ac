/*@cc_on
@set @level = 3
@if (@_jscript_version >= 5.5 && @level > 2)
  var version = @_jscript_version;
@elif (@_win32)
  var version = 1;
@else
  var version = 0;
@end
@*/
//@cc_on
//@if (!@_mac) x = 1;
//@end
