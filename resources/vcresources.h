#pragma once

// Registers the embedded resources. The resource file lives in a static
// library, so its registration is pulled in only by a call: every library
// that reads ":/..." calls this once before its first use.
void vcInitResources();
