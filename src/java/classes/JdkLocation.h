#pragma once

#include <QString>
#include <QStringList>

// Where the JDK whose platform classes the Java services read lives: the
// folder JAVA_HOME names, else the JDK of the system's default `javac`,
// else /usr/lib/jvm/default-java; the first of them that has its modules
// (jmods/java.base.jmod). Empty when there is none. Found once and kept
// while JAVA_HOME and PATH keep their values and that home keeps its modules.
// Any thread.
QString FindJdkHome();

// The Java home around a JDK tool found on the search path (bin/<tool>,
// usually reached through a chain of links); empty when there is none.
QString HomeOfTool(const QString& tool);

// The module archives of that JDK, java.base first, then the others by name;
// listed again when the modules folder changes. Any thread.
QStringList PlatformClassArchives();
