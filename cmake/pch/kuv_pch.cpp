// The precompiled headers' own targets compile nothing else (cmake/KuvPch.cmake).
