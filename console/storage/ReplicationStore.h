#pragma once
// Stores what the replication dialog shows, all of it or none of it: a write that
// fails puts back the values written before it, so the network-wide switch and
// this computer's override never disagree with what the user saw refused.

#include <windows.h>

#include <string>

#include "console/app/ConsoleServices.h"

// Per-user values of the override.
inline constexpr char kReplOverrideValue[] = "ReplOverride";
inline constexpr char kReplEnableValue[] = "ReplEnable";
inline constexpr char kReplFolderValue[] = "ReplFolder";

struct ReplicationChoice {
    bool networkWide = false;
    bool overrideNetworkWide = false;
    bool thisComputer = false;
    // Stored only with the override and this computer's replication.
    std::string folder;
};

struct ReplicationStoreResult {
    // Empty when everything was stored; else what could not be stored, as a phrase.
    std::string failed;
    // After a failure: every value written before it holds its previous value again.
    bool putBack = true;

    bool stored() const { return failed.empty(); }
};

// Every per-user value to be written is read first, whole and with its type; when
// one cannot be read nothing is written, since it could not be put back. Then the
// registry values, the switch of the file-objects server last: the switch is the
// one write that cannot be read back whole beforehand, and as the last one it
// never needs putting back.
ReplicationStoreResult StoreReplicationChoice(ConsoleServices& services, const ReplicationChoice& choice);
