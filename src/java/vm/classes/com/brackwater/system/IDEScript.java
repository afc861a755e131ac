package com.brackwater.system;

/**
 * Calls a function of a script file of the program from Java code, on the
 * program's user-interface thread, and waits for its result. Arguments may
 * be strings, Integers, Booleans or null; the result is a String, Integer,
 * Boolean or null.
 */
public final class IDEScript {
    private IDEScript() {
    }

    public static native Object call(String scriptPath, String function, Object... arguments);
}
