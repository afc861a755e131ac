#pragma once

// A document outside the editors' family whose file the program-wide save
// loops still write (a file a web page edits): Save All calls it for a user's
// save, the timed automatic save with `automatic` set. Implemented by the
// document; the loops find it by a cast. UI thread only.
class CSaveLoopClient {
public:
    // True when saved, or when there was nothing the save may write.
    virtual bool SaveFromLoop(bool automatic) = 0;

protected:
    ~CSaveLoopClient() = default;
};
