# Libraries of the front-ends (included from the top-level CMakeLists.txt).
