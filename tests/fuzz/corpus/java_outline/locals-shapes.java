package sample;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Supplier;

// Constants of every width, a lambda and a string concatenation (both give
// the newer constant kinds), nested and anonymous classes.
public class Shapes implements Comparable<Shapes>, java.io.Serializable {
    public static final long BIG = 1L << 40;
    public static final double HALF = 0.5;
    protected int count;
    private String name;
    int packageCount;
    static String label = "x";

    public Shapes() {
    }

    Shapes(int count, String name, byte[] data) throws java.io.IOException {
        this.count = count;
        this.name = name;
    }

    public int indexOf(int a, int b) {
        return a + b;
    }

    private static String[][] grid(List<String> rows) {
        return new String[0][];
    }

    public String describe() {
        Supplier<String> text = () -> name + count;
        return text.get();
    }

    public Runnable runner() {
        return new Runnable() {
            public void run() {
                count++;
            }
        };
    }

    @Override
    public int compareTo(Shapes other) {
        return Integer.compare(count, other.count);
    }

    static class Inner {
        long total(long[] values) {
            long sum = BIG;
            for (long v : values)
                sum += v;
            return sum;
        }
    }
}
