#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

// Lists a preset folder into a popup menu: each preset file (".vmpreset", in
// any letter case) as an item named after the file without its extension, and
// each sub-folder as a sub-menu titled with its whole name that holds that
// sub-folder's own preset files. Entries come in the order the folder lists
// them (not sorted); hidden entries are left out; a sub-folder's sub-folders
// are not shown; an empty sub-folder is an empty sub-menu.
//
// The user folder is writable by every user of the machine, so what is read
// is bounded: at most entriesPerFolder entries from any one folder, and at
// most entriesPerListing entries in all from a folder and its sub-folders
// together. Every entry read counts, hidden ones and non-presets included.
// Where the listing stops with entries left unread, that menu or sub-menu
// ends with a disabled item saying so.
//
// Folders are read with readdir: an entry is only stat'ed when the folder
// does not say what it is or it is a link (followed, so a link to a folder is
// a sub-folder). Nothing but a folder is ever opened.
class PresetFolderMenu
{
public:
    // The bounds on entries read: from one folder, and from one call of addFolder.
    static constexpr int entriesPerFolder = 1000;
    static constexpr int entriesPerListing = 4000;

    // The disabled last item of a menu or sub-menu whose folder was not read to its end.
    static constexpr int moreNotShownItemId = -1;
    static constexpr const char* moreNotShownText = "More entries not shown";

    // Adds folder's entries to menu and their preset files to presetFiles, in
    // menu order. A preset item's id is firstPresetItemId plus its file's index
    // in presetFiles. A missing or unreadable folder, or an empty File, adds nothing.
    static void addFolder(const juce::File& folder, juce::PopupMenu& menu, juce::Array<juce::File>& presetFiles,
                          int firstPresetItemId);
};
