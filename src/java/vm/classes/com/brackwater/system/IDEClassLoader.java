package com.brackwater.system;

import java.io.File;
import java.io.IOException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * Loads the classes that scripts name from the VM's class path, each class
 * through a loader of its own that reads it before its parent does, so that
 * unload lets a later load read the class file again. The program calls
 * load and unload from its worker threads.
 */
public final class IDEClassLoader extends URLClassLoader {
    private static final Map<String, IDEClassLoader> loaders = new HashMap<>();

    private IDEClassLoader(URL[] places) {
        super(places, IDEClassLoader.class.getClassLoader());
    }

    @Override
    protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
        synchronized (getClassLoadingLock(name)) {
            Class<?> found = findLoadedClass(name);
            if (found == null && isScriptClass(name)) {
                try {
                    found = findClass(name);
                } catch (ClassNotFoundException notHere) {
                    // the parent may have it
                }
            }
            if (found == null)
                return super.loadClass(name, resolve);
            if (resolve)
                resolveClass(found);
            return found;
        }
    }

    private static boolean isScriptClass(String name) {
        return !name.startsWith("java.") && !name.startsWith("javax.") && !name.startsWith("com.brackwater.system.");
    }

    private static URL[] classPath() {
        List<URL> places = new ArrayList<>();
        for (String element : System.getProperty("java.class.path", "").split(File.pathSeparator)) {
            if (element.isEmpty())
                continue;
            try {
                places.add(new File(element).toURI().toURL());
            } catch (MalformedURLException ignored) {
                // an element that names no place adds nothing
            }
        }
        return places.toArray(new URL[0]);
    }

    /** The class (its name with '.' or '/'), loaded and initialised; null when it cannot be. */
    public static synchronized Class<?> load(String name) {
        final String className = name.replace('/', '.');
        IDEClassLoader loader = loaders.get(className);
        if (loader == null) {
            loader = new IDEClassLoader(classPath());
            loaders.put(className, loader);
        }
        try {
            return Class.forName(className, true, loader);
        } catch (ClassNotFoundException missing) {
            System.err.println("Cannot load class " + className + ": it is not on the class path");
        } catch (LinkageError broken) {
            System.err.println("Cannot load class " + className + ": " + broken);
        }
        loaders.remove(className);
        return null;
    }

    /** Forgets the class, so that the next load reads it again. */
    public static synchronized void unload(String name) {
        IDEClassLoader loader = loaders.remove(name.replace('/', '.'));
        if (loader == null)
            return;
        try {
            loader.close();
        } catch (IOException ignored) {
            // the loader is dropped all the same
        }
    }
}
