package com.brackwater.system;

import java.io.ByteArrayOutputStream;
import java.io.OutputStream;

/**
 * The console of the scripts' Java code: System.out and System.err print
 * into it, and it hands what it collected to the program's output panel at
 * each flush (which a print stream does at every line end).
 */
public final class IDEOutputStream extends OutputStream {
    private final ByteArrayOutputStream pending = new ByteArrayOutputStream();

    @Override
    public synchronized void write(int b) {
        pending.write(b);
        if (b == '\n')
            flush();
    }

    @Override
    public synchronized void write(byte[] bytes, int offset, int length) {
        pending.write(bytes, offset, length);
        flush();
    }

    @Override
    public synchronized void flush() {
        if (pending.size() == 0)
            return;
        byte[] bytes = pending.toByteArray();
        pending.reset();
        writeBytes(bytes, 0, bytes.length);
    }

    private static native void writeBytes(byte[] bytes, int offset, int length);
}
