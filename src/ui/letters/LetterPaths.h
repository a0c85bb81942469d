#pragma once

class TVorlageWizzard;
class WindowContext;

// The two ways page 2 of the letter wizard goes on. Both write the merge data file of the
// marked records first and leave the table unfiltered; errors go on to the caller.
namespace LetterPaths {

enum class TemplateKind { Letter, Labels, Envelope };

// Explains on page 3 that the template is to be adapted, then opens the chosen template in
// the word processor.
void newLetterFromTemplate(const WindowContext& context, TemplateKind kind,
                           TVorlageWizzard& explanation);

// Lets the user choose an own document (the templates hidden meanwhile), merges an
// OpenDocument text with the marked records and opens the result in the word processor.
void openOwnDocument(const WindowContext& context);

} // namespace LetterPaths
