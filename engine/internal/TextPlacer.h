#pragma once
// The encoder's writer for a sink that takes bytes at offsets: a window's text,
// once fixed up, is placed (OutputPlacer) and its buffer taken over.
#include "engine/internal/ChainText.h"
#include "engine/internal/OutputPlacer.h"

class TextPlacer : public OutputPlacer<char> {
public:
    using OutputPlacer::OutputPlacer;

    // Puts the chain's text after everything placed so far (OutputPlacer::Place);
    // a chain whose buffer went with its placement starts its next text in the
    // one it got back.
    void Place(ChainText& chain, bool here) {
        const char* const before = chain.text.get();
        OutputPlacer::Place(chain.text, chain.capacity, chain.lead, chain.Length(), here);
        if (chain.text.get() != before) {
            chain.lead = 0;
            chain.cursor = chain.text.get();
        }
    }
};
