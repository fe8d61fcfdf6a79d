// Replaced as the folder's first unit arrives.
