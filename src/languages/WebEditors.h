#pragma once

#include <memory>

class CEditorMultiDocTemplate;
class CSyntaxTag;

// The root scanners that the HTML, JavaScript, VBScript and VRML editors
// give their documents, each with the document's language services set up
// as that editor sets them (bracket sets, the HTML rules and server script
// language of the file type, VRML's lexical rules). The keyword data they
// need are loaded the first time. UI thread only.

// A page of the template's kind: its tag rules, template directives, quote
// colouring and script background; "<%" blocks are JSP code when the
// template's extension names "jsp", VBScript when it names "asp". Without a
// template, a plain HTML page.
std::unique_ptr<CSyntaxTag> MakeHtmlEditorRoot(const CEditorMultiDocTemplate* docTemplate);
std::unique_ptr<CSyntaxTag> MakeHtmlPageRoot();
std::unique_ptr<CSyntaxTag> MakeJavaScriptEditorRoot();
// Fills the Java keyword map from the "java" keyword files, once (case-sensitive).
void EnsureJavaKeywordsLoaded();
std::unique_ptr<CSyntaxTag> MakeVBScriptEditorRoot();
std::unique_ptr<CSyntaxTag> MakeVrmlEditorRoot();
