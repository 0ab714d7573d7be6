#pragma once
// Maintenance of the active database in bulk: purging and recounting, persons and their aliases,
// message sets (export, printing, topics and status over the messages related to the current one),
// topics and the address book export. Each window runs on a thread of its own; the engines behind
// them are structs whose step() tests drive without a window.

// The window " Export Address Book": the format and file name of an address book of the active
// database, written by CopyAddress on Start. Registers as "AddressExport" in "FindGroup".
void AddressExport();

// The window " Topics": the topics of the active database with their message counts, added,
// renamed and deleted through the topic form. Registers as "BrowseTopics" in "NotToolsGroup";
// recounts at open and on EVENT::TopicsChanged. GlobalResponse 1 after a row was chosen, else 2.
void BrowseTopics();

// The window " Topics" beside the message browse: every topic, tagged where the browse's current
// message carries it; a double click links or unlinks it. Follows the browse on
// EVENT::StartClassify, reloads on EVENT::TopicsChanged, hands the focus back to the browse and
// turns the navigation keys into the frame's navigation buttons for it. Registers as "Classify"
// in "FindGroup"; posts EVENT::CloseClassify to the browse when it closes.
void Classify();
