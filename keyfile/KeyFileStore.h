#pragma once
#include "engine/KeyFile.h"
#include "system/File.h"
#include <string>

// Key files on disk, in the engine's key file format (engine/KeyFile.h). Failures of
// the file are SystemError, keys the bytes do not hold are EngineError naming the
// file; neither leaves a half-loaded key (its length stays 0).

// A full-size key from the system's cryptographic generator.
void GenerateKey(KeyBuffer& key);

// Creates the file with mode 0600 (or takes an existing one under an exclusive lock,
// empties it and makes it 0600), writes the key, and has it on disk before returning.
// A file another operation holds is refused (InUse) before anything of it is lost.
void SaveKeyFile(const std::string& path, const KeyBuffer& key);
// Creates a new file with mode 0600 and writes the key, on disk before returning.
// Anything at the name, a symbolic link included, is refused (AlreadyExists) and
// left alone: in a folder others can write to, a name taken by the time the key is
// made is not ours to write through.
void CreateKeyFile(const std::string& path, const KeyBuffer& key);
// Writes the key file's bytes into an open file, for a file staged elsewhere.
void WriteKeyFile(zsys::File& file, const KeyBuffer& key);

// Reads under a shared lock: other readers are welcome, a writer is refused (InUse),
// as is anything but a regular file. Bytes after the key are never read.
void LoadKeyFile(const std::string& path, KeyBuffer& key);
