#pragma once

// The switches of Check Syntax (profile section "HtmlSyntaxCheck"): which
// listings the evaluation writes and whether the model is dumped at the end.
struct CSyntaxCheckOptions {
    bool functionCalls = true; // "FunctionCalls": each call the evaluation makes
    bool objectModel = false; // "ObjectModel": the dump after the check
    bool explicitVariableCreation = false; // "ExplicitVariableCreation": variables made by declarations
    bool implicitVariableCreation = true; // "ImplicitVariableCreation": variables made by assignments
    bool variableRedefinition = true; // "VariableRedefinition": names defined again
    bool propertyCreation = true; // "PropertyCreation": properties made on objects
    bool operator==(const CSyntaxCheckOptions&) const = default;
};

// The switches the running check reads (set by the driver when it starts).
const CSyntaxCheckOptions& CheckOptions() noexcept;
void SetCheckOptions(const CSyntaxCheckOptions& options) noexcept;
