#pragma once
// Stand-in for the phone's Java bridge: static methods registered by class, name and signature.
