select n1.name1, n1.name2, n1.surname, n1.nickname, 
n1.birth_year, n1.death_year, n1.name_id, n1.PrD
from names01 n1
where (n1.name_id <> :id) and ((n1.father_id = :father) 
or (n1.mother_id = :mother))