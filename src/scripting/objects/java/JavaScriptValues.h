#pragma once

#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <vector>

struct CJavaClassOfLine;
struct CJavaMemberToken;
struct CJavaTreeToken;
struct CJavaTypeAnswer;

// The Java lookups' plain answers as the script values the Java object hands
// to scripts: tokens, lists of tokens and associations. Any thread (the
// values are new objects the caller owns).

// The root token of a tree (the tree's first token), its descendants below it.
platform::DispatchPtr JavaTokenTreeObject(const std::vector<CJavaTreeToken>& tokens);
// A List of member tokens, each with its modifier bits as attributes.
platform::Variant JavaMemberListValue(const std::vector<CJavaMemberToken>& members);
// An association (key, kind); a package's list carries its classes and
// packages as a List of "class" and "package" tokens in its info, and its
// key as its name.
platform::Variant JavaTypeAnswerValue(const CJavaTypeAnswer& answer);
// An association (class name, whether a class file was located).
platform::Variant JavaClassOfLineValue(const CJavaClassOfLine& found);
