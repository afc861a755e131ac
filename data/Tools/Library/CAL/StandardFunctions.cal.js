// The functions every generated program gets: the flags of
// gContext.openOutput and gSystem, whose parse runs CAL text given at run
// time in the generating context. getScriptPath and newFile come from the
// script's Host.

var OUTPUT = {
    append: 1,
    text: 4,
    variable: 8,
    crlf: 16,
    lf: 32,
    cr: 64
};

var gSystem = {
    parse: function (text) {
        gContext.parse(String(text));
    }
};
